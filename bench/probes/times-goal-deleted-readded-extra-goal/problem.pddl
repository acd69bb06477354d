(define (problem restock-extra)
  (:domain stock2)
  (:init (supplier) (stocked) (at 2.5 (not (stocked))))
  (:goal (and (stocked) (swept))))
