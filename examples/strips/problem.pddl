(define (problem courier-2)
  (:domain courier)
  (:objects hall kitchen office - room
            letter box - parcel)
  (:init (robot-at hall) (hand-free)
         (at letter kitchen) (at box hall)
         (door hall kitchen) (door kitchen hall)
         (door hall office) (door office hall))
  (:goal (and (at letter office) (at box kitchen))))
