// The layer checks link one layer and those below it into a program that
// does nothing: the link is the check.
int main() { return 0; }
