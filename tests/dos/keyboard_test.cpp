#include "tests/dos/dos_fixture.h"
