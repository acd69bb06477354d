(define (domain stock)
  (:requirements :durative-actions :timed-initial-literals)
  (:predicates (stocked) (supplier) (sold))
  (:durative-action restock
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (supplier))
    :effect (at end (stocked)))
  (:durative-action sell
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (stocked))
    :effect (at end (sold))))
