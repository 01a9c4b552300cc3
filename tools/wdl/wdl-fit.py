#!/usr/bin/env python3
"""Fits the win/draw/loss model of "UCI_ShowWDL" (src/search/wdl_model.h) to game results.

    wdl-fit.py score [--engine BIN] [--depth D] [--jobs J] POSITIONS... > SCORED
    wdl-fit.py fit [--write HEADER] [--command TEXT] SCORED

score: every line "FEN | RESULT" of the positions files (the referee's --positions and the
tuner's files: RESULT is White's score of the game, 1, 0.5 or 0) is searched by the engine
("position fen FEN", "go depth D", default 6), and one line "SCORE MATERIAL RESULT" is
written: the score of the last "multipv 1" line (centipawns, the side to move's view), the
material count (pawn 1, knight and bishop 3, rook 5, queen 9, both sides) and the result
from the side to move's view. Mate scores are left out (the model gives them 1000 0 0 or
0 0 1000). J engines search at once (default 1), each a process of its own.

fit: maximum likelihood of the results under the model
    win  = 1 / (1 + exp(-(s - a) / b)),  loss = 1 / (1 + exp(-(-s - a) / b)),  draw = rest,
    a = ((A0 x + A1) x + A2) x + A3,  b = ((B0 x + B1) x + B2) x + B3,  x = m / 58,
with m held to 10 .. 78, by BFGS on the mean negative log-likelihood (its gradient exact).
It fits the model with a and b constant first, then the cubic one from it, and prints both
with their log-likelihoods and the likelihood-ratio statistic (chi-square with 6 degrees of
freedom under "constant a and b": above 12.6 the material matters at the 5% level). With
--write the header is written with the cubic's numbers (or the constant's, when the test
says they are enough) and --command as the command named in its comment.

Plain python3 (no numpy): the data are counted into (score, material) cells first.
"""

import math
import subprocess
import sys
import threading

MATERIAL_MIN, MATERIAL_MAX, MATERIAL_SCALE = 10, 78, 58.0
PIECE_POINTS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9}


def material_of(fen):
    return sum(PIECE_POINTS.get(c.lower(), 0) for c in fen.split()[0])


# ---------------------------------------------------------------------------------
# Scores


def score_positions(engine, depth, items, out, lock):
    p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    p.stdin.write("setoption name OwnBook value false\nisready\n")
    p.stdin.flush()
    for line in p.stdout:
        if line.startswith("readyok"):
            break
    for fen, result in items:
        p.stdin.write("position fen %s\ngo depth %d\n" % (fen, depth))
        p.stdin.flush()
        score = None
        for line in p.stdout:
            if line.startswith("info multipv 1 "):
                words = line.split()
                i = words.index("score")
                score = None if words[i + 1] == "mate" else int(words[i + 2])
            elif line.startswith("bestmove"):
                break
        if score is None:
            continue
        stm_result = result if fen.split()[1] == "w" else 1.0 - result
        with lock:
            out.append("%d %d %g" % (score, material_of(fen), stm_result))
    p.stdin.write("quit\n")
    p.stdin.flush()
    p.wait()


def command_score(args):
    engine, depth, jobs, files = "build/release/varn", 6, 1, []
    i = 0
    while i < len(args):
        if args[i] == "--engine":
            engine = args[i + 1]
            i += 2
        elif args[i] == "--depth":
            depth = int(args[i + 1])
            i += 2
        elif args[i] == "--jobs":
            jobs = int(args[i + 1])
            i += 2
        else:
            files.append(args[i])
            i += 1
    items = []
    for name in files:
        with open(name) as f:
            for line in f:
                if "|" not in line:
                    continue
                fen, result = line.rsplit("|", 1)
                items.append((fen.strip(), float(result)))
    out, lock, threads = [], threading.Lock(), []
    for j in range(jobs):
        t = threading.Thread(target=score_positions, args=(engine, depth, items[j::jobs], out, lock))
        t.start()
        threads.append(t)
    for t in threads:
        t.join()
    sys.stdout.write("".join(line + "\n" for line in out))
    sys.stderr.write("%d positions, %d scored (mates left out)\n" % (len(items), len(out)))


# ---------------------------------------------------------------------------------
# The fit


def read_cells(name):
    """(score, material) -> [wins, draws, losses], from the side to move's view."""
    cells = {}
    with open(name) as f:
        for line in f:
            words = line.split()
            if len(words) != 3:
                continue
            s, m, r = int(words[0]), int(words[1]), float(words[2])
            m = min(max(m, MATERIAL_MIN), MATERIAL_MAX)
            cell = cells.setdefault((s, m), [0, 0, 0])
            cell[0 if r == 1.0 else 2 if r == 0.0 else 1] += 1
    return [(s, m / MATERIAL_SCALE, w, d, l) for (s, m), (w, d, l) in cells.items()]


def sigmoid(z):
    if z >= 0:
        return 1.0 / (1.0 + math.exp(-z))
    e = math.exp(z)
    return e / (1.0 + e)


def cubic(c, x):
    return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]


def nll_and_gradient(theta, cells, total):
    """Mean negative log-likelihood and its gradient; theta = A0..A3, B0..B3."""
    A, B = theta[0:4], theta[4:8]
    nll, grad = 0.0, [0.0] * 8
    for s, x, w, d, l in cells:
        a, b = cubic(A, x), cubic(B, x)
        if a <= 0.0 or b <= 1.0:
            return float("inf"), None
        pw, pl = sigmoid((s - a) / b), sigmoid((-s - a) / b)
        pd = 1.0 - pw - pl
        if pd <= 1e-300 and d > 0:
            return float("inf"), None
        # d pw / d a, d pw / d b and the same for pl; the draw takes minus their sum.
        gw, gl = pw * (1.0 - pw), pl * (1.0 - pl)
        dpw_da, dpw_db = -gw / b, -gw * (s - a) / (b * b)
        dpl_da, dpl_db = -gl / b, -gl * (-s - a) / (b * b)
        da, db = 0.0, 0.0
        if w:
            nll -= w * math.log(pw)
            da -= w * dpw_da / pw
            db -= w * dpw_db / pw
        if l:
            nll -= l * math.log(pl)
            da -= l * dpl_da / pl
            db -= l * dpl_db / pl
        if d:
            nll -= d * math.log(pd)
            da += d * (dpw_da + dpl_da) / pd
            db += d * (dpw_db + dpl_db) / pd
        p = 1.0
        for k in (3, 2, 1, 0):
            grad[k] += da * p
            grad[4 + k] += db * p
            p *= x
    return nll / total, [g / total for g in grad]


def bfgs(f, theta, free, iterations=300):
    """Minimises f (value, gradient) over the coordinates listed in free."""
    n = len(free)
    value, grad = f(theta)
    h = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for _ in range(iterations):
        g = [grad[k] for k in free]
        step = [-sum(h[i][j] * g[j] for j in range(n)) for i in range(n)]
        slope = sum(step[i] * g[i] for i in range(n))
        if slope >= 0:  # not a descent direction: start again from the gradient
            h = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
            step, slope = [-gi for gi in g], -sum(gi * gi for gi in g)
        t, accepted = 1.0, None
        while t > 1e-12:
            trial = list(theta)
            for i, k in enumerate(free):
                trial[k] += t * step[i]
            v, gr = f(trial)
            if v <= value + 1e-4 * t * slope:
                accepted = (trial, v, gr)
                break
            t *= 0.5
        if accepted is None:
            break
        trial, v, gr = accepted
        sk = [trial[k] - theta[k] for k in free]
        yk = [gr[k] - grad[k] for k in free]
        theta, done = trial, value - v < 1e-12
        value, grad = v, gr
        sy = sum(sk[i] * yk[i] for i in range(n))
        if sy > 1e-18:
            hy = [sum(h[i][j] * yk[j] for j in range(n)) for i in range(n)]
            yhy = sum(yk[i] * hy[i] for i in range(n))
            for i in range(n):
                for j in range(n):
                    h[i][j] += ((sy + yhy) * sk[i] * sk[j]) / (sy * sy) - (hy[i] * sk[j] + sk[i] * hy[j]) / sy
        if done:
            break
    return theta, value


HEADER = """// The numbers of the win/draw/loss model of "UCI_ShowWDL" (search/wdl.h), in one place.
//
// A score s (centipawns, the side to move's view) with m points of material on the board
// (pawn 1, knight and bishop 3, rook 5, queen 9, both sides; held to WdlMaterialMin ..
// WdlMaterialMax) wins with 1 / (1 + exp(-(s - a) / b)) and loses with
// 1 / (1 + exp(-(-s - a) / b)); the rest is the draw. With x = m / WdlMaterialScale,
//     a = ((A[0] x + A[1]) x + A[2]) x + A[3],   b = ((B[0] x + B[1]) x + B[2]) x + B[3].
//
// Fitted by maximum likelihood (tools/wdl/wdl-fit.py; DEVELOPING.md, "The win/draw/loss
// model", has the whole recipe) to %(count)d positions: %(source)s,
// mate scores left out, each scored by Varn's own search ("go depth %(depth)s", the side to
// move's view) against the result of its game:
//     %(command)s
// Mean log-likelihood %(cubic_ll).5f a position (a and b constant: %(constant_ll).5f; the
// likelihood-ratio statistic %(lr).0f on 6 degrees of freedom).
#pragma once

constexpr int WdlMaterialMin = %(mmin)d;
constexpr int WdlMaterialMax = %(mmax)d;
constexpr double WdlMaterialScale = %(scale).1f;
constexpr double WdlA[4] = {%(A)s};
constexpr double WdlB[4] = {%(B)s};
"""


def command_fit(args):
    write, command, source, depth, name = None, "", "PLACE", "6", None
    i = 0
    while i < len(args):
        if args[i] in ("--write", "--command", "--source", "--depth"):
            value = args[i + 1]
            if args[i] == "--write":
                write = value
            elif args[i] == "--command":
                command = value
            elif args[i] == "--source":
                source = value
            else:
                depth = value
            i += 2
        else:
            name = args[i]
            i += 1
    cells = read_cells(name)
    total = sum(w + d + l for _, _, w, d, l in cells)
    wins = sum(c[2] for c in cells)
    draws = sum(c[3] for c in cells)
    print("%d positions in %d cells: %d wins, %d draws, %d losses (side to move)"
          % (total, len(cells), wins, draws, total - wins - draws))
    f = lambda theta: nll_and_gradient(theta, cells, total)
    constant, constant_nll = bfgs(f, [0, 0, 0, 100.0, 0, 0, 0, 100.0], [3, 7])
    print("constant: a %.2f b %.2f, mean log-likelihood %.6f" % (constant[3], constant[7], -constant_nll))
    cubic_theta, cubic_nll = bfgs(f, constant, list(range(8)), iterations=3000)
    print("cubic: A %s B %s, mean log-likelihood %.6f"
          % (["%.4f" % v for v in cubic_theta[0:4]], ["%.4f" % v for v in cubic_theta[4:8]], -cubic_nll))
    lr = 2.0 * total * (constant_nll - cubic_nll)
    print("likelihood-ratio statistic %.1f (6 degrees of freedom; 12.6 at the 5%% level)" % lr)
    for m in (12, 20, 30, 40, 50, 60, 70, 78):
        x = m / MATERIAL_SCALE
        print("  material %2d: a %7.2f b %7.2f" % (m, cubic(cubic_theta[0:4], x), cubic(cubic_theta[4:8], x)))
    theta = cubic_theta if lr > 12.6 else constant
    # The check of the fit: the results and the model's mean chances by material.
    print("material  positions  wins draws losses (observed)  wins draws losses (model)")
    for low, high in ((0, 19), (20, 29), (30, 39), (40, 49), (50, 59), (60, 69), (70, 78)):
        n, obs, model = 0, [0, 0, 0], [0.0, 0.0, 0.0]
        for s, x, w, d, l in cells:
            if not low <= round(x * MATERIAL_SCALE) <= high:
                continue
            a, b = cubic(theta[0:4], x), cubic(theta[4:8], x)
            pw, pl = sigmoid((s - a) / b), sigmoid((-s - a) / b)
            k = w + d + l
            n += k
            obs = [obs[0] + w, obs[1] + d, obs[2] + l]
            model = [model[0] + k * pw, model[1] + k * (1 - pw - pl), model[2] + k * pl]
        if n:
            print("%2d..%2d  %9d  %5.3f %5.3f %5.3f            %5.3f %5.3f %5.3f"
                  % (low, high, n, obs[0] / n, obs[1] / n, obs[2] / n, model[0] / n, model[1] / n, model[2] / n))
    if write:
        with open(write, "w") as out:
            out.write(HEADER % {
                "count": total, "source": source, "depth": depth, "command": command,
                "cubic_ll": -cubic_nll, "constant_ll": -constant_nll, "lr": lr,
                "mmin": MATERIAL_MIN, "mmax": MATERIAL_MAX, "scale": MATERIAL_SCALE,
                "A": ", ".join("%.4f" % v for v in theta[0:4]),
                "B": ", ".join("%.4f" % v for v in theta[4:8])})


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("score", "fit"):
        sys.stderr.write(__doc__)
        sys.exit(2)
    (command_score if sys.argv[1] == "score" else command_fit)(sys.argv[2:])


if __name__ == "__main__":
    main()
