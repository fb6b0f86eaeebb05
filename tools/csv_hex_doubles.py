#!/usr/bin/python3
"""Rewrites a CSV of gxeplan-table with every real as a C99 hexadecimal double.

R's decimal reader is not correctly rounded, so the R package's tests would misread some
of the shortest decimal texts of the planning tool by an ulp; Python's float() is
correctly rounded, and R reads a hexadecimal double (as.numeric("0x1.8p+0")) exactly.
Integers, names and empty cells are kept as they are.

    tools/csv_hex_doubles.py < table.csv > table-hex.csv
"""
import csv
import re
import sys

INTEGER = re.compile(r"-?[0-9]+")
REAL = re.compile(r"-?[0-9.]+(e[-+]?[0-9]+)?")


def cell(text):
    if INTEGER.fullmatch(text) or not REAL.fullmatch(text):
        return text
    return float(text).hex()


def main():
    out = csv.writer(sys.stdout, lineterminator="\n")
    for row in csv.reader(sys.stdin):
        out.writerow([cell(text) for text in row])


if __name__ == "__main__":
    main()
