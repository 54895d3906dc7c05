/*
 * Passes the command line to `App::Main`, whose result becomes the exit code.
 */
#include "app.h"

int main(int argc, char** argv) { return App::Main(argc, argv); }
