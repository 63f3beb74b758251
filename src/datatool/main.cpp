/*
 * Hands the command line to RunDataTool and exits with its result.
 */
#include "datatool/DataTool.h"

int main(int argc, char **argv)
{
    return RunDataTool(argc, argv);
}
