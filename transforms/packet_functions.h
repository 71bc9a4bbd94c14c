// User functions over packets: evalbs and evaltbl collect the user
// function's answer for each packet in a table of (address, value) rows;
// applybs and applytbl put the answers back in the packets' places.
//
// The bs forms visit the packets of a packet basis over coefficients, in
// the basis's row order; the tbl forms visit every packet of a packet
// table, level by level from 0, within a level by index (rows i outer,
// columns j inner for matrices). Each packet reaches the user function as a
// new real array holding a copy of its values (len x 1, or block rows x
// block columns). A data array or table level with more than one column is
// treated as a matrix.
#pragma once

#include "host/host_values.h"

PACK_EXPORT Anyval* evalbs(KivCallContext* context, const aMatrix* coefficients,
                           const aMatrix* basis, aLambda* f);
PACK_EXPORT Anyval* evaltbl(KivCallContext* context, const aVector* table, aLambda* f);
PACK_EXPORT Anyval* applybs(KivCallContext* context, const aMatrix* coefficients,
                            const aMatrix* basis, aLambda* f);
PACK_EXPORT Anyval* applytbl(KivCallContext* context, const aVector* table, aLambda* f);

