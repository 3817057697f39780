/*
 * Program entry point that passes the command line on to ViewerMain.
 */
#include "cvw/viewer.h"

int main(int argc, char** argv) { cvw::ViewerMain(argc, argv); }
