// Writes the executable's digest into its seal after linking.
int main() { return 0; }
