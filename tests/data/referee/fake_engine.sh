#!/bin/sh
# A fake UCI engine for the referee's tests.
#   fake_engine.sh MODE [MOVES] [ARG]
# MODE:
#   play     answers uci/isready; after "position ... moves M1..Mn" plays word n+1 of
#            MOVES (the game's whole move list, opening included), or 0000 past its end;
#            ARG, when given, is a score in centipawns sent in an info line before each move
#   crash    like play, but exits without a word when told "go"
#   hang     like play, but writes its process id to the file ARG and, told "go",
#            becomes a process that ignores SIGTERM and end of input and never answers
#            (each such process adds its id as a line of its own)
#   later    like play when the file ARG does not exist at its start (it makes it);
#            when it does, like hang with the file ARG.pids
#   mortal   like play, but writes its process id to the file ARG and, told "go", becomes
#            a process that never answers and dies of SIGTERM as usual
#   slow     like play, but sleeps ARG seconds before each bestmove
#   silent   never answers "uci"
#   dead     exits at once
mode="$1"
game="$2"
arg="$3"
[ "$mode" = dead ] && exit 3
if [ "$mode" = later ]; then
    if [ -e "$arg" ]; then
        mode=hang
        arg="$arg.pids"
    else
        : > "$arg"
        mode=play
        arg=""
    fi
fi
count=0
while read -r line; do
    case "$line" in
        uci)
            [ "$mode" = silent ] && continue
            echo "id name fake $mode"
            echo "option name Hash type spin default 1 min 1 max 64"
            echo "uciok" ;;
        isready)
            echo "readyok" ;;
        position*)
            case "$line" in
                *" moves "*) set -- ${line#* moves }; count=$# ;;
                *) count=0 ;;
            esac ;;
        go*)
            case "$mode" in
                crash) exit 0 ;;
                hang) echo $$ >> "$arg"; trap '' TERM HUP INT; exec sleep 1000 ;;
                mortal) echo $$ >> "$arg"; exec sleep 1000 ;;
                slow) sleep "$arg" ;;
            esac
            set -- $game
            move=0000
            if [ "$count" -lt $# ]; then
                shift "$count"
                move="$1"
            fi
            if [ "$mode" = play ] && [ -n "$arg" ]; then echo "info depth 1 score cp $arg pv $move"; fi
            echo "bestmove $move" ;;
        quit)
            exit 0 ;;
    esac
done
