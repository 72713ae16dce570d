#include "DriveMap.h"
