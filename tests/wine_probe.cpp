// Proves that Wine really runs a 32-bit program: a Wine without its 32-bit
// half exits 0 and prints nothing.
#include <cstdio>

int main() {
    std::puts(sizeof(void*) == 4 ? "wine-probe: 32-bit program ran" : "wine-probe: not 32-bit");
    return 0;
}
