#include "datatool/DataTool.h"

int RunDataTool(int, char **)
{
    return 0;
}
