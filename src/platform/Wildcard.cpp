#include "Wildcard.h"
