#include "typing/Typing.h"
