#include "TextFileReader.h"
