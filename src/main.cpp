/*
 * Hands the process arguments unchanged to the application's run function.
 */
#include "app/run.hpp"

int main(int argc, char** argv) { vellox::app::run(argc, argv); }
