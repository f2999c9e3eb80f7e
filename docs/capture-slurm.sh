#!/bin/sh
# The show as a Slurm array job: each task renders one part into parts/
# under the folder it was submitted from (a folder every node shares). Run
# it with sh on a login node: it works out what a part needs from the
# capture's options, checks that a node has it, and submits itself as the
# array (sbatch's own options, if any, before "--"):
#   sh capture-slurm.sh [SBATCH OPTION... --] [mp4|mkv] [CAPTURE OPTION...]
#   sh docs/capture-slurm.sh --wait -- && /usr/games/dunes capture --join parts/part*.mp4 -o show.mp4
#   sh docs/capture-slurm.sh --array=1-16 -- mkv --fps 30
# Without capture options, the upload preset, as .mp4, in 64 parts (the
# array's tasks, numbered from any first index: --array=1-64 makes parts
# 0 to 63). A task whose part is there already, whole, leaves it as it is:
# submitting the job again makes only the parts that are missing or damaged.
#
# What a task asks for (each overridden by sbatch's option before "--"):
#   --cpus-per-task  2 (the drawing and the encoder beside it), 1 where no
#                    node has 2
#   --mem            the peak of one part with its encoder, measured by
#                    bench/capture_part_memory.sh at the upload preset
#                    (645 MiB at --ssaa 1, 983 MiB at 2, 2,335 MiB at 4),
#                    scaled by the pixels drawn, with a quarter more:
#                    807 MiB for the upload preset, 1,236 and 2,950 MiB
#   --time           4 hours for --ssaa 1, 16 for larger --ssaa: generous,
#                    as a 64th of the upload preset (some 110 frames at about
#                    one a second on 2 cores) takes minutes
#   --output         %x_%A_%a.out: the job's name, its number, the task's
#SBATCH --job-name=dunes-capture
#SBATCH --output=%x_%A_%a.out
# The Debian package puts dunes in /usr/games, which root's PATH and the
# PATH of a job submitted with --export=NONE leave out.
PATH=${PATH:-/usr/bin:/bin}:/usr/games
export PATH

if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  # On the login node: the request, then the array.
  if [ -n "${SLURM_JOB_ID:-}" ]; then
    echo "capture-slurm.sh: run it with sh, not sbatch: it submits itself as an array job" >&2
    exit 2
  fi
  # The frame and --ssaa, from the capture's options (after "--" if any).
  separated='' capturing=1
  for arg in "$@"; do [ "$arg" != -- ] || separated=1 capturing=''; done
  size='' ssaa=1 upload='' options='' previous=''
  for arg in "$@"; do
    if [ -z "$capturing" ]; then
      [ "$arg" != -- ] || capturing=1
      continue
    fi
    case $previous in --size) size=$arg ;; --ssaa) ssaa=$arg ;; esac
    case $arg in
    --size=*) size=${arg#--size=} ;;
    --ssaa=*) ssaa=${arg#--ssaa=} ;;
    --for-upload) upload=1 ;;
    esac
    case $arg in mp4 | mkv) ;; *) options=1 ;; esac
    previous=$arg
  done
  [ -n "$options" ] || upload=1
  if [ -z "$size" ]; then
    size=640x480
    [ -z "$upload" ] || size=2560x1440
  fi
  width=${size%%x*} height=${size#*x}
  case $width$height$ssaa in *[!0-9]* | '')
    echo "capture-slurm.sh: --size WxH and --ssaa K take numbers, not '$size' and '$ssaa'" >&2
    exit 2 ;;
  esac
  # 645 MiB at 3.7 million pixels drawn, 983 at 14.7, 2,335 at 59: 532 MiB
  # and 31 MiB a million pixels; a quarter more for the margin.
  memory=$(((532 + 31 * width * height * ssaa * ssaa / 1000000) * 5 / 4))
  cpus=2
  hours=4
  [ "$ssaa" -eq 1 ] || hours=16
  # What the largest node has: a request no node meets would wait for ever.
  nodes=$(sinfo -h -o '%c %m' 2>/dev/null)
  most_cpus=$(printf '%s\n' "$nodes" | awk '$1 + 0 > m { m = $1 + 0 } END { print m + 0 }')
  most_memory=$(printf '%s\n' "$nodes" | awk '$2 + 0 > m { m = $2 + 0 } END { print m + 0 }')
  [ "$most_cpus" -eq 0 ] || [ "$most_cpus" -ge "$cpus" ] || cpus=$most_cpus
  given_memory=
  if [ -n "$separated" ]; then
    for arg in "$@"; do
      [ "$arg" != -- ] || break
      case $arg in --mem=* | --mem-per-cpu=* | --mem-per-gpu=*) given_memory=1 ;; esac
    done
  fi
  if [ -z "$given_memory" ] && [ "$most_memory" -gt 0 ] && [ "$most_memory" -lt "$memory" ]; then
    echo "capture-slurm.sh: a part needs $memory MiB, and the largest node has $most_memory MiB:" \
      "capture smaller frames or with a lower --ssaa, or give --mem before --" >&2
    exit 1
  fi
  echo "capture-slurm.sh: each part asks for $cpus CPUs, $memory MiB and $hours hours" \
    "(sbatch's --cpus-per-task, --mem and --time before -- override them)" >&2
  # sbatch's options first, then this script in the place of "--".
  if [ -n "$separated" ]; then
    seen=
    for arg in "$@"; do
      if [ -z "$seen" ] && [ "$arg" = -- ]; then
        set -- "$@" "$0"
        seen=1
      else
        set -- "$@" "$arg"
      fi
      shift
    done
  else
    set -- "$0" "$@"
  fi
  exec sbatch --array=0-63 --cpus-per-task="$cpus" --mem="${memory}M" --time="$hours:00:00" "$@"
fi

kind=mp4
case ${1:-} in mp4 | mkv) kind=$1; shift ;; esac
[ $# -gt 0 ] || set -- --for-upload
first=${SLURM_ARRAY_TASK_MIN:-0}
count=${SLURM_ARRAY_TASK_COUNT:-1}
part=$((SLURM_ARRAY_TASK_ID - first))
if [ $((${SLURM_ARRAY_TASK_MAX:-0} - first + 1)) -ne "$count" ]; then
  echo "capture-slurm.sh: the array must be one run of indices without a step (--array=1-64, not 1-64:2)" >&2
  exit 2
fi
mkdir -p parts
exec dunes capture "$@" --part "$part/$count" -o "parts/part$part.$kind"
