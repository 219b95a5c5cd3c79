// Entry point placeholder until the host lands: parses nothing, runs nothing.
int main() { return 0; }
