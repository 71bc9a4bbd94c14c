/*
 * Lets numeric code call a user's function through the host evaluator. The wrapper keeps one
 * argument scalar and the last result as state: eval overwrites both, and failed judges that
 * result, so it has to be asked before the next eval replaces it.
 */
#include "host/user_functions.h"

#include "host/fpu_guards.h"
#include "host/value_helpers.h"

double_to_double_lambda::double_to_double_lambda(KivCallContext* context, aLambda* function)
    : context_(context),
      root_cells_(nullptr),
      cell_(nullptr),
      result_(nullptr),
      interrupted_(false),
      argument_(),
      function_(function) {
    argument_.tag = TAG_SCALAR;
    argument_.re = 0.0;
    argument_.im = 0.0;
    void* interface = nullptr;
    // A negative status means no interface; cell_ then stays null and eval uses function_.
    if (allocator_query_interface(context->allocator, &root_cell_iid, &interface) < 0) return;
    root_cells_ = static_cast<RootCellInterface*>(interface);
    root_cell_new(root_cells_, &cell_);
    if (cell_) cell_->value = function;
}

double_to_double_lambda::~double_to_double_lambda() {
    if (!root_cells_) return;
    // The cell goes back first, since freeing it needs the interface released next.
    if (cell_) root_cell_free(root_cells_, cell_);
    root_cell_release(root_cells_);
}

double double_to_double_lambda::eval(const double* x) {
    if (interrupted_) return 0.0;
    argument_.re = *x;
    Anyval* function = cell_ ? cell_->value : function_;
    // An answer of 1 means that the user interrupted.
    if (evaluator_call_function1(context_->evaluator, function, &argument_, &result_) == 1) {
        interrupted_ = true;
        return 0.0;
    }
    // The 0.0 is only a placeholder; failed() reports a result that is not a scalar.
    if (!result_ || result_->tag != TAG_SCALAR) return 0.0;
    const double value = static_cast<aComplex*>(result_)->re;
    // A NaN whose bits read as a nested element would reach the results
    // through the arithmetic on it: it ends the call as an invalid operation.
    if (reads_as_nested(value)) raise_invalid_operation();
    return value;
}

bool double_to_double_lambda::failed() {
    if (interrupted_) return true;
    if (!result_) return false;
    if (result_->tag != TAG_SCALAR) return true;
    // eval has already returned the real part of a complex result, so only this test reveals it.
    return static_cast<aComplex*>(result_)->im != 0.0;
}

bool call_user_function(KivCallContext* context, aLambda* function, Anyval* argument,
                        Anyval** result) {
    Cons* arguments = Cons::mk(context->allocator, argument, nullptr);
    *result = nullptr;
    // Any status but 1 answers true, so *result can still be null when the host stored nothing.
    return evaluator_call_function(context->evaluator, function, arguments, result) != 1;
}
