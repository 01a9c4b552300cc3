#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/ from the project's own test data.

Run from the top of the tree after `make release` (it asks build/release/varn-tool for
legal moves and keys):  python3 fuzz/make-corpus.py
"""
import os
import struct
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, "build", "release", "varn-tool")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, check=True).stdout


def write(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


def perft_fens():
    with open(os.path.join(ROOT, "tests", "data", "perft.epd")) as f:
        return [line.split(";")[0].strip() for line in f if line.strip()]


def legal_moves(fen):
    return [line.split(":")[0] for line in tool("divide", "1", fen).splitlines() if not line.startswith("total")]


# Chess960 positions in the three castling notations (Shredder, classic, X-FEN).
CHESS960_FENS = [
    ("chess960-shredder", "rkrnnbbq/pppppppp/8/8/8/8/PPPPPPPP/RKRNNBBQ w CAca - 0 1"),
    ("chess960-classic", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"),
    ("chess960-xfen", "rr4k1/8/8/8/8/8/8/RR4K1 w Bb - 0 1"),
    ("chess960-swap", "2rk4/8/8/8/8/8/8/5KR1 w Gc - 0 1"),
]


def fen_corpus(fens):
    for i, fen in enumerate(fens[::6]):
        write("fuzz_fen", "perft-%02d" % i, fen)
    write("fuzz_fen", "en-passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3")
    write("fuzz_fen", "ten-bishops", "k7/8/8/8/8/8/BBB5/BBBBBBBK w - - 0 1")
    write("fuzz_fen", "long-clock", "4k3/8/8/8/8/8/8/4K3 b - - 123456789 77")
    for name, fen in CHESS960_FENS:
        write("fuzz_fen", name, fen)


def move_corpus(fens):
    for i, fen in enumerate(fens[::8]):
        moves = legal_moves(fen)
        write("fuzz_move", "perft-%02d" % i, fen + "\n" + " ".join(moves[:6]) + " e9e1 a1a1 e7e8k\n")
    write("fuzz_move", "castles", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\ne1g1 e8c8 g1h1\n")
    write("fuzz_move", "chess960-start", CHESS960_FENS[0][1] + "\nb1a1 g1h1 e2e4 e7e5 g1h1 g8h8 h1g1 f1h1\n")
    write("fuzz_move", "chess960-swap", CHESS960_FENS[3][1] + "\nf1g1 d8c8 c8d8\n")
    write("fuzz_move", "promotions", "1n2k3/P1P5/8/8/8/8/5p1p/4K1N1 w - - 0 1\na7b8q h2g1n c7c8r f2f1b\n")
    write("fuzz_move", "game", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
          "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8\n")


# The book positions the fuzz target asks (fuzz_book.cpp) as moves from the start.
BOOK_LINES = ["", "e2e4", "d2d4", "c2c4", "d2d4 d7d5", "e2e4 c7c5", "d2d4 g8f6 c2c4"]


def book_corpus():
    with open(os.path.join(ROOT, "tests", "data", "book", "book.bin"), "rb") as f:
        book = f.read()
    entries = [book[i:i + 16] for i in range(0, len(book) - 15, 16)]
    keys = {int(tool("key", "startpos", *line.split()).strip(), 16): line for line in BOOK_LINES}
    chosen = [e for e in entries if struct.unpack(">Q", e[:8])[0] in keys]
    write("fuzz_book", "openings", b"".join(chosen))
    for n, line in enumerate(BOOK_LINES[:4]):
        key = int(tool("key", "startpos", *line.split()).strip(), 16)
        write("fuzz_book", "position-%d" % n, b"".join(e for e in entries if struct.unpack(">Q", e[:8])[0] == key))
    write("fuzz_book", "slice", b"".join(entries[1000:1064]))
    write("fuzz_book", "partial-entry", b"".join(chosen[:3]) + b"\x01\x02\x03")

    def entry(key, move, weight):
        return struct.pack(">QHHI", key, move, weight, 0)

    castle_key = int(tool("key", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1").strip(), 16)
    # Black's e8h8 and e8a8 (castling written as the king taking its rook), and a move
    # no piece can make.
    write("fuzz_book", "castling", entry(castle_key, (60 << 6) | 63, 5) + entry(castle_key, (60 << 6) | 56, 3)
          + entry(castle_key, (0 << 6) | 63, 1))
    promo_key = int(tool("key", "1n2k3/P1P5/8/8/8/8/5p1p/4K1N1 w - - 0 1").strip(), 16)
    # a7b8 as queen (4) and knight (1), c7c8 as rook (3), and a promotion code 7.
    write("fuzz_book", "promotions", entry(promo_key, (4 << 12) | (48 << 6) | 57, 10)
          + entry(promo_key, (1 << 12) | (48 << 6) | 57, 2) + entry(promo_key, (3 << 12) | (50 << 6) | 58, 1)
          + entry(promo_key, (7 << 12) | (50 << 6) | 58, 1))
    write("fuzz_book", "zero-weights", b"".join(e[:10] + b"\0\0" + e[12:] for e in chosen[:4]))


def probe(side, wk, bk, p1=0, s1=0, p2=0, s2=0, p3=0, s3=0, wide=False):
    args = [side, wk, bk, p1, s1, p2, s2, p3, s3]
    if wide:
        return b"\x01" + struct.pack("<9i", *args)
    return b"\x00" + struct.pack("<9b", *args)


def square(name):
    return (ord(name[0]) - ord("a")) + 8 * (int(name[1]) - 1)


def egbb_corpus():
    s = square
    write("fuzz_egbb", "kqk", probe(0, s("e1"), s("e8"), 2, s("d1")) + probe(1, s("a1"), s("c2"), 2, s("b3")))
    write("fuzz_egbb", "kpk", probe(0, s("e1"), s("e8"), 6, s("e2")) + probe(1, s("e6"), s("e8"), 6, s("e7")))
    write("fuzz_egbb", "krkp", probe(0, s("a1"), s("h8"), 3, s("d4"), 12, s("c3")))
    write("fuzz_egbb", "kbnk", probe(1, s("f6"), s("h8"), 4, s("e5"), 5, s("g5")))
    write("fuzz_egbb", "kpkp", probe(0, s("e1"), s("e8"), 0, 0, 6, s("d5"), 12, s("e7")))
    write("fuzz_egbb", "five-men", probe(0, s("e1"), s("e8"), 2, s("d1"), 3, s("a1"), 9, s("a8")))
    write("fuzz_egbb", "bad-values", probe(2, 64, -1, 13, 70, 1, 3, 7, 4, wide=True)
          + probe(0, 0, 63, -2147483648, 2147483647, 6, 0, 12, 63, wide=True))
    write("fuzz_egbb", "impossible", probe(0, s("e1"), s("e2"), 2, s("d1")) + probe(0, s("e1"), s("e8"), 6, s("e8"))
          + probe(0, s("e1"), s("e8"), 2, s("e1")))


UCI_SESSIONS = {
    # A cutechess-cli style game start and two moves on the clock.
    "cutechess": """uci
setoption name Hash value 8
setoption name Ponder value false
setoption name OwnBook value false
isready
ucinewgame
isready
position startpos
go wtime 60000 btime 60000 winc 100 binc 100
position startpos moves e2e4 e7e5
go wtime 59000 btime 59500 winc 100 binc 100 movestogo 39
stop
quit
""",
    # python-chess: analysis with MultiPV and a fixed depth, then an infinite search stopped.
    "python-chess": """uci
setoption name MultiPV value 3
isready
position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3
go depth 4
isready
position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3 moves f1b5
go infinite
stop
""",
    # Pondering: ponderhit, then a ponder search that is stopped.
    "ponder": """uci
setoption name Ponder value true
isready
position startpos moves d2d4 d7d5 c2c4
go ponder wtime 30000 btime 30000
ponderhit
position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3
go ponder wtime 29000 btime 29000 movestogo 10
stop
""",
    # Two search threads, then back to one.
    "threads": """setoption name Number of Threads value 2
isready
position startpos moves g1f3
go movetime 50
setoption name Number of Threads value 1
go depth 3
""",
    # The late-move scheme on, with its threshold, on one and on two threads.
    "late-moves": """setoption name Varn Extended History Pruning value true
setoption name Varn History Threshold value 60
isready
position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
go depth 5
setoption name Number of Threads value 2
position startpos moves e2e4 c7c5 g1f3
go movetime 50
setoption name Varn History Threshold value 0
go depth 4
""",
    # The project's test book, and a position out of the book.
    "book": """setoption name OwnBook value true
setoption name BookFile value tests/data/book/book.bin
position startpos
go wtime 10000 btime 10000
position startpos moves e2e4 c7c5
go movetime 20
position startpos moves a2a3 h7h6
go depth 2
""",
    # The bitbase library this fuzz build makes, and a 3-men and a 4-men ending.
    "bitbases": """setoption name Bitbases Path value build/fuzz/egbb/
setoption name Bitbases Cache Size value 4
isready
position fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1
go depth 6
position fen 8/8/8/3k4/8/8/2R5/4K2r w - - 0 1
go depth 4
""",
    # Evaluation and search options a tuning GUI sends, and mate and node limits.
    "options": """uci
setoption name NullMove Pruning value Fail High
setoption name Verification Search value Endgame
setoption name History Pruning value false
setoption name Futility Margin value 250
setoption name King Safety value 180
setoption name Varn Lazy Eval value false
setoption name Varn Exchange Bonus value 40
setoption name Search Depth value 3
isready
position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1
go mate 2
go nodes 1000 searchmoves d1d8
""",
    # What GUIs send beyond the basic words: CR LF line ends, the Clear Hash button, the
    # clock reserve, analysis mode, the weakened engine, node limits and searchmoves.
    "gui-extras": """uci\r
setoption name Move Overhead value 50\r
setoption name UCI_AnalyseMode value true
isready\r
setoption name Clear Hash
position startpos moves e2e4\r
go nodes 0
go nodes 2500 searchmoves e7e5 c7c5 xyz
setoption name MultiPV value 3
go depth 3 searchmoves g8f6 b8c6
setoption name Clear Hash value 1
setoption name UCI_LimitStrength value true
setoption name UCI_Elo value 1350
setoption name Varn Strength Seed value 7
go wtime 3000 btime 3000 winc 30 binc 30
go nodes 99999999999999999999 searchmoves d7d5
stop
""",
    # The network evaluation: the built-in network, a file, a refused file, Chess960
    # castles and the draw scales off, then the built-in network again on two threads.
    "network": """setoption name Varn Network Evaluation value true
isready
position startpos moves e2e4 e7e5 g1f3
go depth 4
setoption name EvalFile value tests/data/network/small.nnue
position fen r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1
go depth 3
setoption name EvalFile value /nonexistent/varn.nnue
setoption name Varn Network Draw Scaling value false
setoption name UCI_Chess960 value true
position fen 1r3kr1/P6P/8/2pP4/8/8/p6p/1R3KR1 w GBgb c6 0 1
go nodes 3000
setoption name EvalFile value <empty>
setoption name Number of Threads value 2
go depth 3
""",
    # The search switch with every newer step on, on a clock (the switch's time management)
    # and at fixed depths, with the network and on two threads; then one step at a time.
    "switch-steps": """setoption name Varn Extended History Pruning value true
setoption name Varn Switch Steps value 65535
position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6
go wtime 2000 btime 2000 winc 20 binc 20
position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9
go depth 9
setoption name Varn Network Evaluation value true
setoption name Number of Threads value 2
go depth 8
position fen 8/5pk1/6p1/3P4/1p2P3/1P3K2/8/8 w - - 0 40
go nodes 20000
setoption name Varn Switch Steps value 1024
setoption name MultiPV value 3
go depth 7
setoption name Varn Switch Steps value 2048
go movetime 50
""",
    # Malformed lines a careless GUI sends: a bad FEN ends the engine (the specified exit).
    "bad-fen": """isready
position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1
go depth 1
""",
    "go-missing-argument": """position startpos moves e2e4
go wtime 1000 btime
""",
    "odd-lines": """debug on
go
setoption name value Hash
setoption name Hash
position startpos moves e2e4 e2e4 e7e5
position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1
go depth 2
ucinewgame
go infinite
isready
uci
ponderhit
stop
""",
}


def uci_corpus():
    for name, text in UCI_SESSIONS.items():
        write("fuzz_uci", name, text)


if __name__ == "__main__":
    fens = perft_fens()
    fen_corpus(fens)
    move_corpus(fens)
    book_corpus()
    egbb_corpus()
    uci_corpus()
