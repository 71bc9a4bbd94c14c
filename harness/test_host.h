// A stand-in host for one caller: the call context with its allocator,
// evaluator and root-cell interface, value makers and readers, and the
// switches and counters that tests need.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "harness/host_heap.h"

// A user function: its one argument in, its result out.
using UserFunction = std::function<Anyval*(Anyval* argument)>;

class TestHost {
public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    KivCallContext* context() { return &context_; }
    HostHeap& heap() { return heap_; }

    // Values owned by this host.
    aComplex* scalar(double re, double im = 0.0);
    aString* string(const char* text);
    // Rows given row by row; stored column-major.
    aMatrix* matrix(const std::vector<std::vector<double>>& rows);
    aMatrix* vector(const std::vector<double>& values);
    aMatrix* complex_matrix(const std::vector<std::vector<double>>& re,
                            const std::vector<std::vector<double>>& im);
    aMatrix* empty_matrix(int rows, int cols);  // no planes at all
    Anyval* tagged(uint32_t tag);               // a bare value of any tag
    aLambda* function(UserFunction body, uint32_t tag = TAG_FUNCTION_ALT);

    // Switches.
    int interrupt_from_poll = 0;  // k > 0: the k-th poll and all later answer 1
    int interrupt_from_call = 0;  // k > 0: the k-th user-function call and later answer 1
    bool refuse_root_cells = false;

    // Counters.
    int polls = 0;
    int function_calls = 0;
    int cells_taken = 0;
    int cells_freed = 0;
    int interfaces_released = 0;

    // Host-side handlers of the objects' operations.
    int on_poll();
    int on_call(Anyval* function, Anyval* argument, Anyval** result);

private:
    struct Evaluator : HostEvaluator {
        TestHost* host;
    };
    struct RootCells : RootCellInterface {
        TestHost* host;
    };
    struct FunctionValue : aLambda {
        UserFunction body;
    };

    HostHeap heap_;
    HostAllocator allocator_;
    Evaluator evaluator_;
    RootCells root_cells_;
    KivCallContext context_;
    friend struct TestHostOperations;
};

// Reading values back.
const char* error_text(const Anyval* value);
int error_position(const Anyval* value);
std::vector<std::vector<double>> matrix_rows(const Anyval* value);
