"""Loads an .xlsx with openpyxl in read-only mode and walks every cell; the
reference the spreadsheet benchmark is timed against. Prints the seconds of
the best run and the number of cells with a value."""
import sys
import time

import openpyxl


def walk(path):
    wb = openpyxl.load_workbook(path, read_only=True)
    cells = 0
    for ws in wb.worksheets:
        for row in ws.iter_rows(values_only=True):
            for value in row:
                if value is not None:
                    str(value)
                    cells += 1
    wb.close()
    return cells


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    best = None
    cells = 0
    for _ in range(runs):
        start = time.perf_counter()
        cells = walk(path)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"{best:.4f} {cells}")


if __name__ == "__main__":
    main()
