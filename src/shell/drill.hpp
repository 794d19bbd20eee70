// The drilling term that the shell elements share. A shell element's rotation about its own normal
// moves no point of it; the term ties that rotation to the in-plane turn of the surface,
// delta = theta_n - omega (theta_n the nodal rotations about the normal, omega = (du2/dx1 -
// du1/dx2)/2 of the reference surface), with the energy gamma/2 delta^2 per unit area, in the
// matrix and in the forces alike. A rigid motion gives delta = 0, and a smooth shell turns its
// nodes with the surface, so that the term does no work at its solution.
#pragma once

namespace tamos {

// gamma, the drilling modulus per unit area of an element of mean thickness t and area a whose
// layers' elastic shear moduli integrate through the thickness to gint: gint min(1, t^2/a), the
// shear modulus for an element as wide as it is thick, falling as (t/L)^2 for thinner ones, so
// that it stays of the order of the bending stiffness.
double drillModulus(double gint, double t, double a);

} // namespace tamos
