#include "WineRegistry.h"
