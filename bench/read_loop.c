/* The floor of the speed figures: a plain read() loop over a file with a
 * 64 KiB buffer, which does nothing with the bytes. A program that must
 * read every byte of the list cannot be faster.
 *
 *   read_loop FILE     prints the number of bytes read
 */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static unsigned char buffer[64 * 1024];
  unsigned long long bytes = 0;
  int fd;
  if (argc != 2) {
    fprintf(stderr, "usage: read_loop FILE\n");
    return 2;
  }
  fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    bytes += (unsigned long long)got;
  }
  close(fd);
  printf("%llu bytes\n", bytes);
  return 0;
}
