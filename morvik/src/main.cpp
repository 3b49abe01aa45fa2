#include "editorprogram.h"

int main() {
    // The program has one editor for its whole run.
    static editor theEditor;
    return run_editor_program(theEditor);
}
