#include "WinNames.h"
