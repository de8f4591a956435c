#include "boundaries/ring/Ring.h"

