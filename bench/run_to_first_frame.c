/* Starts a program with the first-frame preload and reports, from outside, the microseconds
   from its start to its end at the first frame and its peak resident memory.
   Usage: run_to_first_frame PRELOAD PROGRAM [ARGS...]; prints "MICROSECONDS KIB". */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s PRELOAD PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    if (setenv("LD_PRELOAD", argv[1], 1) != 0) return 2;
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return 2;
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s did not end at a presented frame (status %d)\n", argv[2], status);
        return 1;
    }
    const long long us =
        (end.tv_sec - start.tv_sec) * 1000000LL + (end.tv_nsec - start.tv_nsec) / 1000;
    printf("%lld %ld\n", us, usage.ru_maxrss);
    return 0;
}
