(define (domain stock2)
  (:requirements :durative-actions :timed-initial-literals)
  (:predicates (stocked) (supplier) (swept))
  (:durative-action restock
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (supplier))
    :effect (at end (stocked)))
  (:durative-action sweep
    :parameters ()
    :duration (= ?duration 2)
    :condition (at start (supplier))
    :effect (at end (swept))))
