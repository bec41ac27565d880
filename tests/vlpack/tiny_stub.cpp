// A stand-in for the installer program in vlpack tests.
int main() { return 0; }
