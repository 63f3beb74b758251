// Compiled only by the test LayersRefuseAnUpwardInclude, as a file of the
// scheduler: the remote listeners lie above the scheduler, so their header
// must not be found.
#include "remote/CommandChannel.h"
