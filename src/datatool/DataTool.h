#pragma once

// vemra-data: makes and looks after the data folder of an installation.
int RunDataTool(int argc, char **argv);
