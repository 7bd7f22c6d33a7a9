/*
 * Passes the command line on unchanged; ebrin::app::main's result becomes the exit status.
 */
#include "app/Shell.h"

int main(int argc, char** argv) { return ebrin::app::main(argc, argv); }
