// Stand-in that stops the build: common/ and exchange/ must not use the Windows API.
#error "the portable layers (common/, exchange/) must not include <windows.h>"
