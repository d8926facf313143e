/* A program that does nothing: the tests read only its version block. */
int main(void) { return 0; }
