# Read by cpack before it runs the install rules: they lay out the package.
set(ENV{VUZUR_PACKAGING} 1)
