"""The city scene's generator, by job; scripts/citygen.py runs it."""
