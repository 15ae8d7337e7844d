#include "engine/skills.h"
