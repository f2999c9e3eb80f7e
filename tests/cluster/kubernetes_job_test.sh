#!/usr/bin/env bash
# The Kubernetes Indexed Job of docs/capture-job.yaml, without a cluster:
# the manifest read back by kubectl where there is one (a client-side dry
# run), its image the one docs/Dockerfile makes, its part count its
# completions; then the pod's own command run here for each completion
# index, with the environment the Job gives it (JOB_COMPLETION_INDEX, the
# image's PATH and nothing else), and the parts joined and held against the
# one-machine capture.
#   kubernetes_job_test.sh DUNES SOURCE_DIR
set -u
dunes=$(realpath "$1")
manifest=$(realpath "$2")/docs/capture-job.yaml
dockerfile=$(realpath "$2")/docs/Dockerfile
for program in ffmpeg ffprobe python3; do
  command -v "$program" >/dev/null || { echo "kubernetes job test: skipped: no $program"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/dunes-kubernetes.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/capture_compare.sh"

# The fields the test needs, one a line: mode, completions, image, command, the argument.
fields='{.spec.completionMode}{"\n"}{.spec.completions}{"\n"}{.spec.template.spec.containers[0].image}{"\n"}{.spec.template.spec.containers[0].command}{"\n"}{.spec.template.spec.containers[0].args[0]}{"\n"}'
if command -v kubectl >/dev/null; then
  # --local: kubectl decodes and prints the object without asking a server.
  read_back=$(kubectl label --local --dry-run=client -f "$manifest" checked=yes -o jsonpath="$fields" 2>&1) ||
    { echo "FAIL: kubectl cannot read the manifest: $read_back"; exit 1; }
else
  echo "kubernetes job test: no kubectl: the manifest is read by this script alone"
  read_back=$(printf '%s\n' \
    "$(sed -n 's/^  completionMode: //p' "$manifest")" "$(sed -n 's/^  completions: //p' "$manifest")" \
    "$(sed -n 's/^ *image: //p' "$manifest")" \
    "$(sed -n 's/^ *command: \["\(.*\)", "\(.*\)"\]/["\1","\2"]/p' "$manifest")" \
    "$(sed -n '/^ *args:/{n;s/^ *- //p}' "$manifest")")
fi
{ read -r mode; read -r completions; read -r image; read -r command; read -r args; } <<<"$read_back"
[ "$mode" = Indexed ] || fail "completionMode is '$mode', not Indexed"
[ "$command" = '["sh","-c"]' ] || fail "the container's command is $command"
[[ "$args" == "/usr/games/dunes capture "*" --part \$JOB_COMPLETION_INDEX/$completions -o "* ]] ||
  fail "the pod's command is not /usr/games/dunes with part \$JOB_COMPLETION_INDEX of the $completions completions: $args"
# The image is the one docs/Dockerfile makes from the package, dunes in its PATH.
grep -q "docker build -f docs/Dockerfile -t $image " "$dockerfile" || fail "docs/Dockerfile does not make $image"
grep -q '^FROM debian:12$' "$dockerfile" || fail "docs/Dockerfile is not made from debian:12"
grep -q 'apt-get install .*overthedunes_\*_amd64.deb' "$dockerfile" || fail "docs/Dockerfile does not install the package"
image_path=$(sed -n 's/^ENV PATH=//p' "$dockerfile")
[[ ":$image_path:" == *":/usr/games:"* ]] || fail "the image's PATH leaves out /usr/games: $image_path"

one_machine_captures
last=$((part_count - 1))
for kind in mkv mp4; do
  mkdir "$work/parts-$kind"
  # The pod's command for a short capture: the part count, the options and
  # the kind changed, dunes and the volume where this machine has them.
  pod=${args//\/usr\/games\/dunes/$dunes}
  pod=${pod//\/parts/$work/parts-$kind}
  pod=${pod//--for-upload/${span[*]}}
  pod=${pod//\/$completions /\/$part_count }
  pod=${pod//.mp4/.$kind}
  for k in $(seq 0 $last); do
    said=$(cd "$work" && env -i PATH="$image_path" HOME=/root JOB_COMPLETION_INDEX=$k sh -c "$pod" 2>&1) ||
      fail "completion index $k, $kind: $said"
  done
  join_and_compare "kubernetes $kind" "$kind" "$work/parts-$kind"/part*."$kind"
done

if [ $failures -ne 0 ]; then exit 1; fi
echo "kubernetes job: all checks passed"
