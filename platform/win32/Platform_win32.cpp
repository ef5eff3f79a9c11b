// Win32 platform layer.
#include "platform/Platform.h"
