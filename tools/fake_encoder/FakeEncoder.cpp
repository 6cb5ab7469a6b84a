// Placeholder until the scripted fake encoder lands.
int main() { return 0; }
