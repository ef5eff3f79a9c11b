// POSIX platform layer.
#include "platform/Platform.h"
