// The program of a folder's link check: the folder's objects are linked whole beside it, so that
// every symbol they use must come from the folder itself or the libraries below it.
int main() {
  return 0;
}
