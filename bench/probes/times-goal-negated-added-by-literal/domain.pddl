(define (domain gate)
  (:requirements :durative-actions :timed-initial-literals :negative-preconditions)
  (:predicates (closed) (key))
  (:durative-action unlock
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (key))
    :effect (at end (not (closed)))))
