#include "foundation/globals.h"

int main() {
    int status = theGlobals.create_all(buildmode::server) ? 0 : 1;
    theGlobals.destroy_all();
    return status;
}
