#include "foundation/globals.h"

int main() {
    int status = theGlobals.create_all(buildmode::editor) ? 0 : 1;
    theGlobals.destroy_all();
    return status;
}
