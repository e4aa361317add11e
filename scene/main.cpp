// Entry point: parses the command line and runs the game (or the demo scene until the game exists).
int main(int argc, char** argv) { return 0; }
