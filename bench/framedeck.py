#!/usr/bin/env python3
"""Writes the deck of a space frame of nx x ny x nz nodes (unit spacing, elastic beams along
x, y and z, clamped at z = 0, a lateral force at the top corner): linear (kanal -1), or in
increments with another analysis control. For timing whole runs, e.g. a 20,000-node frame:
    framedeck.py 10 10 200 -1 1 > lin.dat    (linear)
    framedeck.py 10 10 200 2 5 > geo.dat     (5 increments, geometric)
Arguments: nx ny nz kanal increments."""
import sys

def f(v, w):
    s = str(v)
    assert len(s) <= w
    return s.rjust(w)

def main():
    nx, ny, nz, kanal, incr = (int(a) for a in sys.argv[1:6])
    out = sys.stdout
    nid = lambda i, j, k: 1 + i + nx * (j + ny * k)
    out.write("$ 000017\n/titl\nspace frame\n/node\n")
    for k in range(nz):
        for j in range(ny):
            out.write(f(nid(0, j, k), 10) + f(nid(nx - 1, j, k), 10) + f(1, 10) + f("0.", 15)
                      + f(f"{j}.", 15) + f(f"{k}.", 15) + f("1.", 10) + f("0.", 10) + f("0.", 10) + "\n")
    out.write("/supp\n" + f(1, 10) + "111111    " + f(nx * ny, 10) + f(1, 10) + "\n")
    out.write("/mate\n" + f(1, 10) + f(-1, 10) + f("0.3", 10) + " " * 20 + f("2.05e5", 10) + "\n")
    out.write("/prop\n" + f(1, 10) + f(1, 10) + f("0.01", 10) + f("1.0e-5", 10) + f("1.0e-5", 10)
              + f("2.0e-5", 10) + " " * 15 + f(1, 5) + "\n" + f("1.", 10) + f("2.", 10) + f("3.", 10) + "\n")
    out.write("/elem\n")
    for k in range(nz):
        for j in range(ny):
            a = nid(0, j, k)
            out.write(f(a, 10) + f(a + nx - 2, 10) + f(1, 10) + f(1, 10) + f(a, 10) + f(a + 1, 10) + "\n")
    for k in range(nz):
        for i in range(nx):
            a = nid(i, 0, k)
            out.write(f(100000 + a, 10) + f(100000 + a + nx * (ny - 2), 10) + f(nx, 10) + f(1, 10)
                      + f(a, 10) + f(a + nx, 10) + "\n")
    for j in range(ny):
        for i in range(nx):
            a = nid(i, j, 0)
            out.write(f(200000 + a, 10) + f(200000 + a + nx * ny * (nz - 2), 10) + f(nx * ny, 10)
                      + f(1, 10) + f(a, 10) + f(a + nx * ny, 10) + "\n")
    top = nid(nx - 1, ny - 1, nz - 1)
    out.write("/forc\n" + f(1, 10) + f(top, 10) + f(top, 10) + f(1, 10) + f(1, 10)
              + f("0.001", 10) + "\n")
    niter = 1 if kanal == -1 else 10
    out.write("/anal\n" + f(niter, 10) + f(kanal, 10) + f("1.0e-4", 10) + f("1.0e-4", 10) + f(1, 10)
              + f(1, 10) + "0" + f(incr, 9) + "\n")

main()
