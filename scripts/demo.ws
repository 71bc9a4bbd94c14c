daublet(4)
