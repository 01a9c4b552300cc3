#!/usr/bin/env python3
"""Builds tests/data/perft960.epd: Chess960 perft counts computed by Stockfish.

The counts come from Stockfish ("setoption name UCI_Chess960 value true", "position fen
...", "go perft N"), never from Varn. Varn is used only to pick middlegame positions (a
random walk with its own move list, kept where the side to move can castle) and to write
some of the FENs in its own castling notation, so that the table also exercises the
classic (KQkq) and X-FEN readers; every count is Stockfish's.

Usage: tools/chess960-perft.py [--stockfish PATH] [--tool build/release/varn-tool] > tests/data/perft960.epd
       tools/chess960-perft.py --start-list > tools/referee/openings960.txt
The second form writes the referee's Chess960 openings: the 960 start positions as
FENs (Shredder-FEN castling) in a fixed shuffled order, so that any first N are varied.

Lines are "FEN ;D1 n ;D2 n ..." as in tests/data/perft.epd, grouped by comments:
  - start positions by their Chess960 number (0 .. 959, 518 is the standard game), to
    depth 5: the 36 with king and rooks side by side in a corner (R K R on a-c or f-h),
    king-rook swaps (king f / rook g, king d / rook c), rooks or kings that do not move
    when castling, and a spread of others;
  - middlegame positions with castling still possible, to depth 4;
  - hand-made positions with both rooks on one side of the king, rooks shielding the
    king's destination from a slider, and castling through attacked squares, to depth 4.
"""

import argparse
import random
import subprocess
import sys

KNIGHTS = ["NN---", "N-N--", "N--N-", "N---N", "-NN--", "-N-N-", "-N--N", "--NN-", "--N-N", "---NN"]


def back_rank(n):
    """The White back rank of Chess960 start position n (Scharnagl numbering)."""
    rank = [None] * 8
    n, light = divmod(n, 4)
    rank[2 * light + 1] = "B"
    n, dark = divmod(n, 4)
    rank[2 * dark] = "B"
    n, queen = divmod(n, 6)
    empty = [i for i in range(8) if rank[i] is None]
    rank[empty[queen]] = "Q"
    empty = [i for i in range(8) if rank[i] is None]
    for i, c in zip(empty, KNIGHTS[n]):
        if c == "N":
            rank[i] = "N"
    empty = [i for i in range(8) if rank[i] is None]
    for i, c in zip(empty, "RKR"):
        rank[i] = c
    return "".join(rank)


def start_fen(n):
    rank = back_rank(n)
    rooks = [i for i, c in enumerate(rank) if c == "R"]
    files = "abcdefgh"
    castle = files[rooks[1]].upper() + files[rooks[0]].upper() + files[rooks[1]] + files[rooks[0]]
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s - 0 1" % (rank.lower(), rank, castle)


def start_numbers():
    ranks = [back_rank(n) for n in range(960)]
    chosen = []

    def take(numbers, count=None):
        numbers = [n for n in numbers if n not in chosen]
        if count is not None:
            numbers = numbers[:: max(1, len(numbers) // count)][:count]
        chosen.extend(numbers)

    take([518])
    take([n for n in range(960) if ranks[n].startswith("RKR") or ranks[n].endswith("RKR")])
    take([n for n in range(960) if ranks[n][5] == "K" and ranks[n][6] == "R"], 6)  # king f, rook g: swap
    take([n for n in range(960) if ranks[n][3] == "K" and ranks[n][2] == "R"], 6)  # king d, rook c: swap
    take([n for n in range(960) if ranks[n][6] == "K"], 3)  # king stays on g castling short
    take([n for n in range(960) if ranks[n][2] == "K"], 3)  # king stays on c castling long
    take([n for n in range(960) if ranks[n][5] == "R" and ranks[n].index("K") < 5], 3)  # rook stays on f
    take([n for n in range(960) if ranks[n][3] == "R" and ranks[n].index("K") > 3], 3)  # rook stays on d
    take([n for n in range(960) if ranks[n][1] == "K"], 3)  # king on b: long way to g
    take(list(range(0, 960, 53)))
    return chosen


class Stockfish:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name UCI_Chess960 value true")
        self.send("setoption name Threads value 1")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, word):
        while True:
            line = self.p.stdout.readline()
            if not line:
                sys.exit("stockfish ended")
            if line.startswith(word):
                return line.strip()

    def perft(self, fen, depth):
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        return int(self.wait("Nodes searched").split()[-1])


def tool(args, *words):
    return subprocess.run([args.tool] + list(words), check=True, capture_output=True, text=True).stdout


def castles_here(args, fen):
    """The side to move's castling moves (king takes own rook) in the position, by Varn."""
    fields = fen.split()
    moves = [line.split(":")[0] for line in tool(args, "divide", "--chess960", "1", fen).splitlines()]
    rows = fields[0].split("/")
    board = {}
    for r, row in enumerate(rows):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    king, rook = ("K", "R") if fields[1] == "w" else ("k", "r")
    return [m for m in moves if m != "total" and board.get(m[:2]) == king and board.get(m[2:4]) == rook]


def walk(args, rng, n):
    """A random game from start position n, kept where the side to move can castle."""
    fen = start_fen(n)
    played = []
    for ply in range(rng.randint(8, 22)):
        moves = [l.split(":")[0] for l in tool(args, "divide", "--chess960", "1", fen, *played).splitlines()]
        moves = [m for m in moves if m != "total"]
        if not moves:
            return None
        current = tool(args, "fen", "--chess960", fen, *played).split()[0]
        # Prefer men other than king and rooks, so that the rights last.
        quiet = [m for m in moves if not is_king_or_rook(current, m)]
        played.append(rng.choice(quiet if quiet and rng.random() < 0.9 else moves))
    result = tool(args, "fen", "--chess960", fen, *played).strip()
    if not castles_here(args, result):
        return None
    return result


def is_king_or_rook(placement, move):
    rows = placement.split("/")
    row = rows[8 - int(move[1])]
    f = 0
    for c in row:
        if c.isdigit():
            f += int(c)
            continue
        if "abcdefgh"[f] == move[0]:
            return c in "KkRr"
        f += 1
    return False


HANDMADE = [
    # Both rooks on one side of the king.
    "4k3/8/8/8/8/8/8/1K4RR w G - 0 1",
    "4k3/8/8/8/8/8/8/1K4RR w H - 0 1",
    "rr4k1/8/8/8/8/8/8/RR4K1 w Bb - 0 1",
    "rr4k1/8/8/8/8/8/8/RR4K1 b Aa - 0 1",
    "1r1k1r2/8/8/8/8/8/8/R2K3R w HAfb - 0 1",
    # A rook shielding the king's destination from a slider on the first rank.
    "4k3/8/8/8/8/8/8/qR1K4 w B - 0 1",
    "4k3/8/8/8/8/8/8/3K1Rrq w F - 0 1",
    "2k5/8/8/8/8/8/8/rR2K3 w B - 0 1",
    # Squares the king passes over or lands on attacked; the king or rook staying put.
    "k4r2/8/8/8/8/8/8/1R4KR w HB - 0 1",
    "2r1k3/8/8/8/8/8/8/RK5R w HA - 0 1",
    "4k3/8/8/8/8/8/8/R1K3R1 w GA - 0 1",
    "5k2/8/8/8/8/8/6b1/RK2R3 w EA - 0 1",
    "r1k4r/8/8/8/8/8/8/R1K4R b ha - 0 1",
    "2kr4/8/8/8/8/8/8/2KR4 w D - 0 1",
    "3rk3/8/8/8/8/8/8/3RK3 b d - 0 1",
    "5rkr/8/8/8/8/8/8/5RKR w HFhf - 0 1",
    "rkr5/8/8/8/8/8/8/RKR5 w CAca - 0 1",
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--tool", default="build/release/varn-tool")
    parser.add_argument("--walks", type=int, default=40)
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--start-list", action="store_true")
    args = parser.parse_args()
    if args.start_list:
        numbers = list(range(960))
        random.Random(args.seed).shuffle(numbers)
        print("# The 960 Chess960 start positions in a fixed shuffled order (tools/chess960-perft.py --start-list)")
        for n in numbers:
            print("%s # %d" % (start_fen(n), n))
        return
    sf = Stockfish(args.stockfish)
    rng = random.Random(args.seed)

    def line(fen, depth, written=None):
        counts = " ".join(";D%d %d" % (d, sf.perft(fen, d)) for d in range(1, depth + 1))
        print("%s %s" % (written or fen, counts), flush=True)

    print("# Chess960 perft counts computed by Stockfish with UCI_Chess960 (tools/chess960-perft.py)")
    print("# Start positions by number, to depth 5")
    for n in start_numbers():
        print("# %d %s" % (n, back_rank(n)))
        line(start_fen(n), 5)
    print("# Middlegame positions with castling still possible, to depth 4 (Varn's castling notation)")
    found = 0
    attempts = 0
    while found < args.walks and attempts < 20 * args.walks:
        attempts += 1
        fen = walk(args, rng, rng.randrange(960))
        if fen is None:
            continue
        found += 1
        line(fen, 4)
    print("# Hand-made castling cases, to depth 4")
    for fen in HANDMADE:
        line(fen, 4)


if __name__ == "__main__":
    main()
