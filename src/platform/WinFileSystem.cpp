#include "WinFileSystem.h"
