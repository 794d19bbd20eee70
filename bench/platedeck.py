#!/usr/bin/env python3
"""Writes the deck of a square plate of nx x ny four-node shells (side 1, thickness 0.01, E =
1.092e7, nu = 0.3, so that D = 1), clamped on its four edges, under a uniform pressure of 1 on
every shell: linear (kanal -1), or in increments with another analysis control. Nodes and shells
are numbered row by row, nodes (nx + 1) x (ny + 1). For timing whole runs, e.g.:
    platedeck.py 128 128 -1 1 > lin.dat    (linear)
    platedeck.py 128 128 0 3 > inc.dat     (3 increments, material nonlinear control)
    platedeck.py 155 155 -1 1 > row.dat    (156 x 156 nodes)
Arguments: nx ny kanal increments."""
import sys

def f(v, w):
    s = str(v)
    assert len(s) <= w
    return s.rjust(w)

def main():
    nx, ny, kanal, incr = (int(a) for a in sys.argv[1:5])
    out = sys.stdout
    nid = lambda i, j: 1 + i + (nx + 1) * j
    h, k = 1.0 / nx, 1.0 / ny
    out.write("$ 000017\n/titl\nclamped square plate of four-node shells\n/node\n")
    for j in range(ny + 1):
        out.write(f(nid(0, j), 10) + f(nid(nx, j), 10) + f(1, 10) + f("0.", 15)
                  + f(f"{j * k:.10f}", 15) + f("0.", 15) + f(f"{h:.7f}", 10) + f("0.", 10)
                  + f("0.", 10) + "\n")
    out.write("/supp\n")
    clamp = "111111    "
    out.write(f(nid(0, 0), 10) + clamp + f(nid(nx, 0), 10) + f(1, 10) + "\n")
    for j in range(1, ny):
        out.write(f(nid(0, j), 10) + clamp + "\n")
        out.write(f(nid(nx, j), 10) + clamp + "\n")
    out.write(f(nid(0, ny), 10) + clamp + f(nid(nx, ny), 10) + f(1, 10) + "\n")
    out.write("/mate\n" + f(1, 10) + f(-1, 10) + f("0.3", 10) + " " * 20 + f("10920000.", 10) + "\n")
    out.write("/pshe\n" + f(1, 10) + f(1, 10) + f("0.", 10) + f(2, 10) + f(0, 10) + f(0, 10) + "\n"
              + f("0.01", 10) * 4 + "\n")
    out.write("/cqua\n")
    for j in range(ny):
        e = 1 + nx * j
        a = nid(0, j)
        out.write(f(e, 10) + f(e + nx - 1, 10) + f(1, 10) + f(1, 10) + f(a, 10) + f(a + 1, 10)
                  + f(a + nx + 2, 10) + f(a + nx + 1, 10) + "\n")
    out.write("/sufl\n" + f(1, 10) + f(1, 10) + f(nx * ny, 10) + f(1, 10) + f("1.", 10) + "\n")
    niter = 1 if kanal == -1 else 10
    out.write("/anal\n" + f(niter, 10) + f(kanal, 10) + f("1.0e-4", 10) + f("1.0e-4", 10) + f(1, 10)
              + f(1, 10) + "0" + f(incr, 9) + "\n")
    out.write("/dpri\n" + f(1, 10) + f(incr, 10) + "\n")

main()
